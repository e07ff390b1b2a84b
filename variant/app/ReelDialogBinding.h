#pragma once

// The reel setup dialog bound to the lot start, the scanner window, DB52, the SECS/GEM link and
// the HIWIN window, and the lot start's call of it, once every form exists.
void BindReelDialog();
