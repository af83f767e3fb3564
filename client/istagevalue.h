#ifndef CLIENT_ISTAGEVALUE_H
#define CLIENT_ISTAGEVALUE_H

// One field of an edited point or user: the value the server knows (stored)
// and the value the operator typed (edited), until commit makes the edit the
// stored value.
template<typename T> class IStageValue
{
public:
    virtual ~IStageValue() = default;

    virtual T newValue() const = 0;
    virtual void setValue(const T &value) = 0;
    virtual T value() const = 0;
    virtual void setNewValue(const T &value) = 0;
    virtual T changedValue() const = 0;
    virtual bool isChanged() const = 0;
    virtual void commit() = 0;
};

#endif
