// One update bracket around a piece of work, closed also when the work raises.
#pragma once

// Target is anything with BeginUpdate/EndUpdate: model nodes, the builder, option objects.
template <class T, class F> void vqInUpdate(T *Target, F &&Work)
{
    Target->BeginUpdate();
    try {
        Work();
    } catch (...) {
        Target->EndUpdate();
        throw;
    }
    Target->EndUpdate();
}
