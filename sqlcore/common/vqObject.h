// Root classes shared by the core: TObject, TPersistent with Assign, and the exception family.
#pragma once

#include <QString>
#include <exception>
#include <string>

// The common root of the core's object families. It gives handlers a single sender type and lets
// code ask for a class by dynamic_cast, the way the class references of the model do.
class TObject
{
public:
    TObject() = default;
    TObject(const TObject &) = delete;
    TObject &operator=(const TObject &) = delete;
    virtual ~TObject() = default;

    // Runs before the destructor chain when the object is freed through TObjectDeleter (or by an owner
    // that calls it), so that subscribers see a whole object. Destructors must not rely on it.
    virtual void BeforeDestruction() {}

    // The class name of the most derived class, as written in the source ("TvqEvent").
    QString ClassName() const;
};

// A deleter that runs BeforeDestruction first; for owners that want listeners to see a whole object.
struct TObjectDeleter
{
    void operator()(TObject *Object) const
    {
        if (Object) {
            Object->BeforeDestruction();
            delete Object;
        }
    }
};

// The base of every exception the system raises; carries a user-visible message.
class Exception : public std::exception
{
public:
    explicit Exception(const QString &Message);
    const QString &Message() const { return FMessage; }
    const char *what() const noexcept override { return FWhat.c_str(); }

private:
    QString FMessage;
    std::string FWhat;
};

// A silent abort: callers stop what they do without showing a message (a vetoed removal, for example).
class EAbort : public Exception
{
public:
    EAbort() : Exception(QStringLiteral("Operation aborted")) {}
};

// An Assign between classes that do not know each other.
class EConvertError : public Exception
{
public:
    using Exception::Exception;
};

// An index outside a list.
class EListError : public Exception
{
public:
    using Exception::Exception;
};

// A persistent object: one that can copy its state from another through Assign.
class TPersistent : public TObject
{
public:
    // Copies Source's state into this object. The base asks Source to AssignTo this object, and raises
    // EConvertError when neither side knows the other (or Source is null).
    virtual void Assign(const TPersistent *Source);

protected:
    // Copies this object's state into Dest; the base raises EConvertError.
    virtual void AssignTo(TPersistent *Dest) const;

private:
    [[noreturn]] void AssignError(const TPersistent *Source) const;
};
