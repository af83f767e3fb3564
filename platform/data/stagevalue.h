#ifndef PLATFORM_DATA_STAGEVALUE_H
#define PLATFORM_DATA_STAGEVALUE_H

#include "client/istagevalue.h"

// A stored value and, once the operator edits the field, an edited value.
// While the field is not edited, newValue and changedValue give the stored
// value. An edit that equals the stored value is not a change. Setting the
// stored value drops a pending edit: the server's answer after a create, or
// the empty password and key the program leaves behind once a user has been
// processed, is then all the field holds.
template<typename T> class StageValue : public IStageValue<T>
{
public:
    explicit StageValue(const T &value = T()) : m_value(value), m_newValue(value) { }

    T newValue() const override { return m_isEdited ? m_newValue : m_value; }
    void setValue(const T &value) override
    {
        m_value = value;
        m_newValue = value;
        m_isEdited = false;
    }
    T value() const override { return m_value; }
    void setNewValue(const T &value) override
    {
        m_newValue = value;
        m_isEdited = true;
    }
    T changedValue() const override { return newValue(); }
    bool isChanged() const override { return m_isEdited && !(m_newValue == m_value); }

    void commit() override
    {
        if (m_isEdited)
            m_value = m_newValue;
        m_isEdited = false;
    }

private:
    T m_value;
    T m_newValue;
    bool m_isEdited = false;
};

#endif
