#pragma once

#include <QString>

// One remembered sign-in: agent number, operator login, the operator's private
// key file and how the sign-in is confirmed.
class Account
{
public:
    enum VerificationType { Sms = 0, Key = 1 };

    virtual ~Account() = default;

    QString number() const { return m_number; }
    void setNumber(const QString &number) { m_number = number; }
    QString login() const { return m_login; }
    void setLogin(const QString &login) { m_login = login; }
    QString keyPath() const { return m_keyPath; }
    void setKeyPath(const QString &keyPath) { m_keyPath = keyPath; }
    int verificationType() const { return m_verificationType; }
    void setVerificationType(int type) { m_verificationType = type; }

private:
    QString m_number;
    QString m_login;
    QString m_keyPath;
    int m_verificationType = Key;
};
