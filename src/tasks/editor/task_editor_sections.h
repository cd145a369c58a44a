/*
 * Declares a QScrollArea around one column widget and keeps plain pointers to the controls inside
 * it, so they can be updated in place and read through the accessors. The private methods split
 * the work into building a section and refreshing it, with refresh() as the public way to read the
 * model again. Beside the widgets, the last fields hold plain copies of values such as ids, form
 * fields and options. A change to how a section is filled therefore has to keep its widgets and
 * its copied values in step.
 */
#pragma once

// The scrolling column of the task editor: the title, the schedule, the publish accounts, the
// auto-set notice, the virtual human picker and, once a virtual human is chosen, the feature
// switches, the creation options, the domain picker and the template picker. It shows the
// model's state and sends every change to the model's handlers; the picture settings panel
// opens over the window from here.

#include "creation/input/creation_config_field.h"
#include "creation/input/image_generation_settings.h"
#include "virtual_humans/virtual_human.h"

#include <QPointer>
#include <QScrollArea>

#include <memory>
#include <optional>

// Forward declarations are enough because the header only holds and returns pointers to these
// types; code that calls into them needs their own headers.
class QLabel;
class QLineEdit;
class QVariantAnimation;
class QVBoxLayout;

namespace ltt {
class KeyValueStorage;
class ToggleSwitch;
class UserBloc;
} // namespace ltt

namespace ltt::templates {
class AIArticleTemplateBloc;
class TemplatePickerDialog;
} // namespace ltt::templates

namespace ltt::creation {
class CreationConfigForm;
class CreationDomainPicker;
class ImageGenerationSettingsDialog;
} // namespace ltt::creation

namespace ltt::tasks {

class TaskEditorModel;
class TapBox;

class TaskEditorSections : public QScrollArea {
    Q_OBJECT
public:
    TaskEditorSections(TaskEditorModel* model, std::shared_ptr<templates::AIArticleTemplateBloc> templates,
                       std::shared_ptr<UserBloc> points, std::shared_ptr<KeyValueStorage> storage,
                       QWidget* parent = nullptr);
    ~TaskEditorSections() override;

    // Reads the model's state again.
    void refresh();

    void showImageGenerationPanel();
    void toggleVirtualHumanList();
    void closeAutoSetNotice();
    void scrollToTop();

    QLineEdit* titleField() const { return m_titleField; }
    QWidget* titleWarning() const { return m_titleWarning; }
    QWidget* timeWarning() const { return m_timeWarning; }
    QLabel* dateLabel() const { return m_dateLabel; }
    QLabel* timeLabel() const { return m_timeLabel; }
    TapBox* timeField() const { return m_timeField; }
    // Returns a copy of the list, not of the chips: the pointers refer to the live widgets and do
    // not keep them alive, so ask again rather than store the result.
    std::vector<TapBox*> quickPickChips() const { return m_chips; }
    TapBox* publishRow() const { return m_publishRow; }
    QWidget* publishArea() const { return m_publishArea; }
    std::vector<TapBox*> accountTiles() const { return m_accountTiles; }
    // The texts shown in the publish area (warnings, notes), in order.
    QStringList publishTexts() const;
    QWidget* notice() const { return m_notice; }
    TapBox* summaryCard() const { return m_summaryCard; }
    std::vector<TapBox*> humanTiles() const { return m_humanTiles; }
    bool isVirtualHumanListExpanded() const { return m_listExpanded; }
    QWidget* switchesRow() const { return m_switches; }
    TapBox* webSearchTile() const { return m_webTile; }
    TapBox* imageTile() const { return m_imageTile; }
    ToggleSwitch* webSearchSwitch() const { return m_webSwitch; }
    ToggleSwitch* imageSwitch() const { return m_imageSwitch; }
    creation::CreationConfigForm* configForm() const { return m_configForm; }
    creation::CreationDomainPicker* domainPicker() const { return m_domainPicker; }
    templates::TemplatePickerDialog* templatePicker() const { return m_templatePicker; }
    // Comes out of a QPointer, so it is null while there is no panel, and also once the panel has
    // been destroyed elsewhere.
    creation::ImageGenerationSettingsDialog* imagePanel() const { return m_imagePanel; }
    // Hands out a reference to the member, so it shows later changes and is valid only while this
    // widget lives; copy it to keep a snapshot.
    const creation::ImageSettingsValues& imageCopy() const { return m_image; }
    bool imageCopyEnabled() const { return m_imageEnabled; }

private:
    // The reference to a pointer lets the method hand a layout back to the caller beside the
    // widget it returns.
    QWidget* card(QVBoxLayout*& layout);
    void buildTitle();
    void buildSchedule();
    void buildPublish();
    void buildNotice();
    void buildVirtualHumans();
    void buildSwitches();
    void refreshSchedule();
    void refreshPublish();
    void refreshVirtualHumans();
    void refreshSwitches();
    void refreshForms();
    void takeImageInputs(bool first);
    void preloadTemplates();
    void pickDate();
    void pickTime();
    void removeImagePanel();

    // Has no initialiser, like m_column and m_layout, so the constructor has to set it. Holding it
    // does not keep the model alive, unlike the shared services below.
    TaskEditorModel* m_model;
    std::shared_ptr<templates::AIArticleTemplateBloc> m_templates;
    std::shared_ptr<UserBloc> m_points;
    std::shared_ptr<KeyValueStorage> m_storage;
    QWidget* m_column;
    QVBoxLayout* m_layout;

    // The control pointers start as null, so an accessor called before its control is made returns
    // null.
    QLineEdit* m_titleField = nullptr;
    QWidget* m_titleWarning = nullptr;
    QWidget* m_timeWarning = nullptr;
    QLabel* m_dateLabel = nullptr;
    QLabel* m_timeLabel = nullptr;
    TapBox* m_dateField = nullptr;
    TapBox* m_timeField = nullptr;
    std::vector<TapBox*> m_chips;
    TapBox* m_publishRow = nullptr;
    QLabel* m_publishLabel = nullptr;
    ToggleSwitch* m_publishSwitch = nullptr;
    QWidget* m_publishArea = nullptr;
    QVBoxLayout* m_publishLayout = nullptr;
    std::vector<TapBox*> m_accountTiles;
    QStringList m_publishTexts;
    QWidget* m_notice = nullptr;
    bool m_showAutoSetNotice = true;
    QWidget* m_humanCard = nullptr;
    QWidget* m_summaryHolder = nullptr;
    TapBox* m_summaryCard = nullptr;
    QWidget* m_listArea = nullptr;
    QWidget* m_listTiles = nullptr;
    std::vector<TapBox*> m_humanTiles;
    bool m_listExpanded = false;
    QVariantAnimation* m_expandAnimation = nullptr;
    QWidget* m_switches = nullptr;
    TapBox* m_webTile = nullptr;
    TapBox* m_imageTile = nullptr;
    ToggleSwitch* m_webSwitch = nullptr;
    ToggleSwitch* m_imageSwitch = nullptr;
    creation::CreationConfigForm* m_configForm = nullptr;
    creation::CreationDomainPicker* m_domainPicker = nullptr;
    templates::TemplatePickerDialog* m_templatePicker = nullptr;
    // Turns null by itself when the dialog is deleted, so a panel that goes away on its own leaves
    // no dangling pointer here.
    QPointer<creation::ImageGenerationSettingsDialog> m_imagePanel;

    // The picture settings as the panel is to show them.
    bool m_imageEnabled = false;
    creation::ImageSettingsValues m_image;
    // Unset is a state apart from a stored false: while nothing is stored, even a first value of
    // false compares as different.
    std::optional<bool> m_lastImageFlag;
    std::optional<Json> m_lastImageMap;

    // The template pre-load check's memory.
    bool m_templatesRequested = false;
    // An unset id also differs from a stored empty one, for the same reason as the image flag.
    std::optional<QString> m_lastDomainId;
    std::optional<QString> m_lastSubDomainId;
    std::optional<QString> m_lastTrackId;
    QString m_shownHumanId;
    creation::CreationConfigFields m_shownFields;
    Json m_shownOptions;
    Json m_shownCategories;
    // Keeps the human alive while it is held here, even if every other owner lets go, and does not
    // allow changes to it.
    std::shared_ptr<const virtual_humans::VirtualHuman> m_shownDomainHuman;
    QString m_shownAccountsKey;
};

} // namespace ltt::tasks
