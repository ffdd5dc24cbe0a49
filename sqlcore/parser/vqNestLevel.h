// One level deeper in a count of nested calls while a TvqNestLevel lives: recursions that index
// per-level scratch or check their depth keep their count with it.
#pragma once

template <class TCount> class TvqNestLevel
{
public:
    explicit TvqNestLevel(TCount &Count) : FCount(++Count) {}
    TvqNestLevel(const TvqNestLevel &) = delete;
    TvqNestLevel &operator=(const TvqNestLevel &) = delete;
    ~TvqNestLevel() { --FCount; }

private:
    TCount &FCount;
};
