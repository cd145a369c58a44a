#pragma once

// A length limit on a line edit that refuses what would be typed, pasted or dropped past it and
// never cuts what the edit already holds: a text set longer than the limit (a stored title
// written elsewhere) stays whole and can only get shorter, until it fits. QLineEdit's own
// maximum length cuts such a text the moment it is set, and a field that saves on leaving would
// then store the cut text.

#include <QValidator>

class QLineEdit;

namespace ltt {

class InputLengthLimit : public QValidator {
    Q_OBJECT
public:
    // Installed as the edit's validator and owned by it.
    static InputLengthLimit* install(QLineEdit* edit, int limit);

    int limit() const { return m_limit; }
    // Sets the edit's text, whatever its length. Setting the edit's text directly works as well,
    // but the first edit after a text longer than the limit is not checked then.
    void setText(const QString& text);

    State validate(QString& input, int& pos) const override;

private:
    InputLengthLimit(QLineEdit* edit, int limit);
    void follow(const QString& text);

    QLineEdit* m_edit;
    int m_limit;
    // What the edit may hold: the limit, or more while the text it was given is longer.
    qsizetype m_allowed;
};

} // namespace ltt
