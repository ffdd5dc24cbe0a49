// TSQLSourceRef: a non-owning reference to a FROM source that can tell when the source is gone.
#pragma once

#include <memory>

class TSQLFromSource;

// Names bound to a source keep one, so that a copy of a bound name that outlives the source's tree
// reads as unbound instead of following a freed pointer. The source hands out the liveness token
// (Set is defined with the FROM clause classes).
class TSQLSourceRef
{
public:
    TSQLSourceRef() = default;
    TSQLSourceRef(TSQLFromSource *Source) { Set(Source); }
    TSQLSourceRef &operator=(TSQLFromSource *Source)
    {
        Set(Source);
        return *this;
    }
    // The source, or null when none is set or it has been freed.
    TSQLFromSource *get() const { return FAlive.expired() ? nullptr : FSource; }
    TSQLFromSource *operator->() const { return get(); }
    operator TSQLFromSource *() const { return get(); }

private:
    void Set(TSQLFromSource *Source);
    TSQLFromSource *FSource = nullptr;
    std::weak_ptr<void> FAlive;
};
