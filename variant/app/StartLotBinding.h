#pragma once

// The lot start form bound to what the variant program has of its neighbours, once every form
// exists (the tape block of DB51 is made here for it).
void BindStartLot();
