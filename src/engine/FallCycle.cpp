#include "engine/FallCycle.h"

FallResult FallTick(Playfield& field, FallTimer& timer, const FallHooks& hooks) {
    timer.SetEnabled(false);
    // A field that no start has set up has nothing to fall; its timer stays off.
    if (!field.IsSetUp())
        return FallResult::Idle;
    if (field.TestBottom() == 0) {
        field.FallStep();
        timer.SetEnabled(true);
        return FallResult::Fell;
    }
    field.SetFlag();
    if (hooks.Locked)
        hooks.Locked();
    if (hooks.ClearRows)
        hooks.ClearRows();
    field.TakeNextItem();
    field.ShowItem();
    field.ShowNextItem();
    // Game over: the timer stays off until a key or a start turns it on again.
    if (field.TestBottom() == 1)
        return FallResult::GameOver;
    timer.SetEnabled(true);
    return FallResult::Locked;
}

const KeyBinding* BindingOf(std::span<const KeyBinding> table, int virtualKey) {
    for (const KeyBinding& binding : table)
        if (binding.Key == virtualKey)
            return &binding;
    return nullptr;
}

void PressKey(const KeyBinding& binding, Playfield& field, FallTimer& timer) {
    if (!binding.Move) {
        timer.SetInterval(FastDropInterval);
        return;
    }
    if (!field.IsSetUp())
        return;
    timer.SetEnabled(false);
    (field.*binding.Move)();
    timer.SetEnabled(true);
}

void ReleaseKey(const KeyBinding& binding, FallTimer& timer, int fallInterval) {
    if (!binding.Move)
        timer.SetInterval(fallInterval);
}
