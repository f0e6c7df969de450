// A rule refusing what the user asked: not a failure of the program but an
// answer to show as it is ("Vous ne pouvez pas supprimer ce secteur ..."),
// with the title of its message box. Nothing has been written when it is
// thrown.
#pragma once

#include <QString>

#include <exception>

namespace calvenor {

class Refusal : public std::exception {
public:
    Refusal(QString title, QString message) : m_title(std::move(title)), m_message(std::move(message)) {}

    const QString &title() const { return m_title; }
    const QString &message() const { return m_message; }
    const char *what() const noexcept override
    {
        m_what = m_message.toUtf8();
        return m_what.constData();
    }

private:
    QString m_title;
    QString m_message;
    mutable QByteArray m_what;
};

} // namespace calvenor
