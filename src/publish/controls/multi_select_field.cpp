/*
 * Keeps a keyed selection that grows through a debounced, asynchronous search and shrinks through
 * its chips. Typed text goes from searchMultiSelectOptions through the timer to runSearch, whose
 * answer fills both the popup's model and m_lastOptions. A pick in the popup reaches
 * addSelectedOption, which maps the option's text back to its key through m_lastOptions. The chips
 * and the JSON text are derived from m_selection after each change, and m_request ties an answer
 * to the text it was asked for.
 */
#include "publish/controls/multi_select_field.h"

#include "core/logging.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/rounded_panel.h"
#include "kit/text_fields.h"
#include "kit/theme.h"
#include "models/json.h"
#include "publish/controls/control_metrics.h"
#include "publish/controls/control_parts.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStringListModel>
#include <QTimer>
#include <QVBoxLayout>

namespace ltt::publish {

namespace {

constexpr int kHeight = 120;

} // namespace

MultiSelectField::MultiSelectField(MultiSelectFieldSettings settings, QWidget* parent)
    : QWidget(parent), m_settings(std::move(settings))
{
    setFixedSize(ControlMetrics::kFieldWidth, kHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(makeFieldCaption(m_settings.label, 72, this), 0, Qt::AlignLeft);
    m_field = new KitTextField({}, this);
    m_field->setFixedHeight(ControlMetrics::kBoxHeight);
    m_edit = m_field->lineEdit();
    column->addWidget(m_field);
    m_error = makeFieldErrorLine(this);
    column->addWidget(m_error);
    m_model = new QStringListModel(this);
    m_completer = new QCompleter(m_model, this);
    // The offered options are the search's answer as it is; the completer must not filter again.
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    // Integer division: 200 / 24 gives 8 rows before the popup scrolls.
    m_completer->setMaxVisibleItems(200 / 24);
    // Attached with setWidget instead of QLineEdit::setCompleter, so the line edit does not drive
    // the completer itself; the popup opens when runSearch calls complete().
    m_completer->setWidget(m_edit);
    connect(m_completer, qOverload<const QString&>(&QCompleter::activated), this,
            [this](const QString& option) { addSelectedOption(option); });
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(ControlMetrics::kMultiSelectDebounceMs);
    // The number is raised again when the pause ends, so the search starts as the newest request
    // and the next keystroke makes it stale. Nobody awaits the returned task; the coroutine
    // carries on by itself.
    connect(m_timer, &QTimer::timeout, this, [this] { runSearch(m_pendingText, ++m_request); });
    // textEdited fires for typing but not for setText, so text set by code starts no search.
    connect(m_edit, &QLineEdit::textEdited, this, &MultiSelectField::searchMultiSelectOptions);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    auto* chips = new QWidget();
    m_chipRow = new QHBoxLayout(chips);
    m_chipRow->setContentsMargins(0, 0, 0, 0);
    m_chipRow->setSpacing(5);
    // The stretch keeps the chips to the left and has to stay the last item, because rebuildChips
    // inserts in front of it.
    m_chipRow->addStretch();
    scroll->setWidget(chips);
    column->addWidget(scroll, 1);
    // The stored entries must be in m_selection before the chips are built from it. Restoring
    // calls none of the owner's callbacks.
    restoreMultiSelection();
    rebuildChips();
}

MultiSelectField::~MultiSelectField()
{
    m_timer->stop();
}

void MultiSelectField::restoreMultiSelection()
{
    if (m_settings.initialSelection.isEmpty()) {
        logDebug(QStringLiteral("MultiSelectField: no stored selection"));
        return;
    }
    const std::optional<Json> stored = parseJson(m_settings.initialSelection);
    if (!stored || !stored->is_object()) {
        logDebug(QStringLiteral("MultiSelectField: stored selection is not a JSON object: ") + m_settings.initialSelection);
        return;
    }
    // A value that is not a string is kept as its JSON text: a stored 5 becomes "5", and
    // selectionJson then writes it back as a string.
    for (const auto& [key, value] : stored->items())
        m_selection.emplace_back(toQString(key), value.is_string() ? toQString(value.get<std::string>())
                                                                     : toQString(value.dump()));
}

void MultiSelectField::setErrorText(const QString& text)
{
    if (text == m_error->text())
        return;
    m_field->setError(!text.isEmpty());
    setFieldErrorLine(m_error, text);
    // Computed from kHeight and not from the current height, so one error text following another
    // does not make the field grow twice, and an empty text brings back 120.
    setFixedHeight(kHeight + (text.isEmpty() ? 0 : ControlMetrics::kErrorLineHeight));
}

QString MultiSelectField::errorText() const
{
    return m_error->text();
}

QString MultiSelectField::selectionJson() const
{
    // Starting from an explicit object makes an empty selection come out as "{}"; a default Json
    // would give "null".
    Json object = Json::object();
    for (const auto& [key, option] : m_selection)
        object[toStd(key)] = toStd(option);
    return toQString(object.dump());
}

QStringList MultiSelectField::offeredOptions() const
{
    return m_model->stringList();
}

bool MultiSelectField::searchPending() const
{
    return m_timer->isActive();
}

void MultiSelectField::searchMultiSelectOptions(const QString& text)
{
    m_timer->stop();
    ++m_request; // whatever is still on its way belongs to an older text
    if (text.isEmpty()) {
        m_model->setStringList({});
        m_completer->popup()->hide();
        return;
    }
    m_pendingText = text;
    m_timer->start();
}

// Both parameters are taken by value because the coroutine outlives the call that starts it, and
// m_pendingText may change while the search is under way.
QCoro::Task<> MultiSelectField::runSearch(QString text, int request)
{
    QPointer<MultiSelectField> self(this);
    std::optional<MultiSelectOptions> answer;
    if (m_settings.search) {
        auto search = m_settings.search(text);
        answer = co_await std::move(search);
    }
    // The widget may be gone after the wait, so self is tested before any member is read. Example
    // from a fresh field: typing "a" sets m_request to 1 and the timer starts request 2; typing
    // "b" sets it to 3, so the answer to request 2 is dropped without a signal.
    if (!self || request != m_request)
        co_return;
    if (!answer) {
        logError(QStringLiteral("MultiSelectField: search failed for \"") + text + QStringLiteral("\""));
        if (m_settings.onError)
            m_settings.onError(2);
        // A failure leaves the model and m_lastOptions as they were, so earlier options can still
        // be added.
        Q_EMIT optionsOffered();
        co_return;
    }
    // The popup hands back only a text, so the pairs are kept for addSelectedOption to find the
    // key.
    m_lastOptions = *answer;
    QStringList shown;
    for (const auto& [key, option] : m_lastOptions)
        shown.push_back(option);
    m_model->setStringList(shown);
    // The answer can arrive after the user has moved on; the model is filled all the same, but the
    // popup opens only while the box has the focus.
    if (!shown.isEmpty() && m_edit->hasFocus())
        m_completer->complete();
    Q_EMIT optionsOffered();
}

void MultiSelectField::addSelectedOption(const QString& option)
{
    QString key;
    // The first match wins: with ("7", "Tea") and ("9", "Tea") in the last answer, picking "Tea"
    // adds key "7".
    for (const auto& [candidate, text] : m_lastOptions) {
        if (text == option) {
            key = candidate;
            break;
        }
    }
    if (key.isEmpty() || int(m_selection.size()) >= ControlMetrics::kMultiSelectLimit) {
        if (m_settings.onError)
            m_settings.onError(1);
        return;
    }
    // A key already held has its text replaced in place, so it keeps its position and no second
    // chip appears.
    auto held = std::find_if(m_selection.begin(), m_selection.end(), [&key](const auto& entry) { return entry.first == key; });
    if (held != m_selection.end())
        held->second = option;
    else
        m_selection.emplace_back(key, option);
    rebuildChips();
    const QString json = selectionJson();
    if (m_settings.onSelected)
        m_settings.onSelected(key, option, json);
    logDebug(QStringLiteral("选中：key:") + key + QStringLiteral(", selection:") + option + QStringLiteral("，json:") + json);
}

void MultiSelectField::removeSelectedOption(const QString& key)
{
    auto held = std::find_if(m_selection.begin(), m_selection.end(), [&key](const auto& entry) { return entry.first == key; });
    // Copied before the erase, which ends the entry's life. An unknown key changes nothing in the
    // selection and is reported with an empty option.
    const QString option = held != m_selection.end() ? held->second : QString();
    if (held != m_selection.end())
        m_selection.erase(held);
    rebuildChips();
    const QString json = selectionJson();
    if (m_settings.onRemoved)
        m_settings.onRemoved(key, option, json);
    logDebug(QStringLiteral("移除：key:") + key + QStringLiteral(", selection:") + option + QStringLiteral("，json:") + json);
}

QWidget* MultiSelectField::chipDeleteButton(int index) const
{
    // Indexes follow the order of m_selection; at() throws std::out_of_range for one beyond the
    // chips.
    return m_chipDeletes.at(std::size_t(index));
}

void MultiSelectField::rebuildChips()
{
    // The old chips stay in the layout until the event loop deletes them. The new ones still line
    // up in order, since each goes in just before the stretch.
    for (QWidget* chip : m_chips)
        chip->deleteLater();
    m_chips.clear();
    m_chipDeletes.clear();
    for (const auto& [key, option] : m_selection) {
        auto* chip = new RoundedPanel([] {
            return RoundedLook {applicationTheme().colorScheme.secondary, appColors().border, 1, 8};
        });
        auto* row = new QHBoxLayout(chip);
        row->setContentsMargins(5, 5, 5, 5);
        row->setSpacing(4);
        AppText::Options textOptions;
        textOptions.fontSize = 14;
        textOptions.overflow = TextOverflow::ellipsis;
        row->addWidget(new AppText(option, textOptions, chip));
        auto* remove = new AppIconButton(18, QStringLiteral("assets/icons/16x/close.svg"),
                                         [this, key = key] {
                                             // The chip goes away inside its own click: remove it afterwards.
                                             QMetaObject::invokeMethod(this, [this, key] { removeSelectedOption(key); },
                                                                       Qt::QueuedConnection);
                                         },
                                         AppIconButton::Options {.iconSize = 14}, chip);
        row->addWidget(remove);
        // With only the stretch present count() is 1 and the first chip goes to index 0; the
        // second finds count() at 2 and goes to index 1.
        m_chipRow->insertWidget(m_chipRow->count() - 1, chip);
        m_chips.push_back(chip);
        m_chipDeletes.push_back(remove);
    }
}

} // namespace ltt::publish

#include "moc_multi_select_field.cpp"
