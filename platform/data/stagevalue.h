#ifndef PLATFORM_DATA_STAGEVALUE_H
#define PLATFORM_DATA_STAGEVALUE_H

#include "client/istagevalue.h"

#include <optional>

// A stored value and, once the operator edits the field, an edited value.
// While the field is not edited, newValue and changedValue give the stored
// value. An edit that equals the stored value is not a change.
template<typename T> class StageValue : public IStageValue<T>
{
public:
    explicit StageValue(const T &value = T()) : m_value(value) { }

    T newValue() const override { return m_newValue ? *m_newValue : m_value; }
    void setValue(const T &value) override { m_value = value; }
    T value() const override { return m_value; }
    void setNewValue(const T &value) override { m_newValue = value; }
    T changedValue() const override { return newValue(); }
    bool isChanged() const override { return m_newValue && !(*m_newValue == m_value); }

    void commit() override
    {
        if (m_newValue)
            m_value = *m_newValue;
        m_newValue.reset();
    }

private:
    T m_value;
    std::optional<T> m_newValue;
};

#endif
