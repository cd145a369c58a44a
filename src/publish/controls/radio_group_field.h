#pragma once

// A captioned row of radios over typed values (visibility, permission, yes/no): a click sets
// the current value and reports it, also when it was already chosen. The value is read only at
// creation; owners restart the field with a new identity key.

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace ltt {
class RadioGroup;
}

namespace ltt::publish {

struct RadioFieldLayout {
    QString identityKey;
    int width = 360;
    QString label;
    int labelWidth = 72;
};

// The value-free part: options by index.
class RadioGroupFieldBase : public QWidget {
    Q_OBJECT
public:
    // Labels already carry their suffixes; `initial` is none when no option matches.
    RadioGroupFieldBase(RadioFieldLayout layout, const std::vector<QString>& labels, std::optional<int> initial,
                        std::function<void(int)> onChosen, QWidget* parent = nullptr);
    QString identityKey() const { return m_identityKey; }
    std::optional<int> currentIndex() const { return m_current; }
    QWidget* optionWidget(int index) const;
    RadioGroup* group() const { return m_group; }

private:
    QString m_identityKey;
    std::optional<int> m_current;
    RadioGroup* m_group;
};

template <class T>
struct RadioOption {
    T value;
    QString label;
    std::optional<QString> suffix;
};

template <class T>
class RadioGroupField : public RadioGroupFieldBase {
public:
    RadioGroupField(RadioFieldLayout layout, std::vector<RadioOption<T>> options, std::optional<T> initialValue,
                    std::function<void(const T&)> onChanged, QWidget* parent = nullptr)
        : RadioGroupFieldBase(std::move(layout), labelsOf(options), indexOf(options, initialValue),
                              [options, onChanged = std::move(onChanged)](int index) {
                                  if (onChanged)
                                      onChanged(options[std::size_t(index)].value);
                              },
                              parent)
    {
    }

private:
    static std::vector<QString> labelsOf(const std::vector<RadioOption<T>>& options)
    {
        std::vector<QString> labels;
        for (const RadioOption<T>& option : options)
            labels.push_back(option.label + option.suffix.value_or(QString()));
        return labels;
    }
    static std::optional<int> indexOf(const std::vector<RadioOption<T>>& options, const std::optional<T>& value)
    {
        if (!value)
            return std::nullopt;
        for (std::size_t i = 0; i < options.size(); ++i) {
            if (options[i].value == *value)
                return int(i);
        }
        return std::nullopt;
    }
};
template <class T>
using GeneralRadioInput = RadioGroupField<T>;

} // namespace ltt::publish
