#pragma once
// The effect host. (Filled in by the effect-host work.)
bool createEffect();
