#pragma once

// What a production lot needs of the running program once every window exists and that no other
// window gives yet: the tape stations in use ("ActivatedTS1" to "ActivatedTS6"), which the
// machine data setup window loads at its creation. While that window is still a shell they are
// loaded here; loading them twice reads the same values.
void BindLotProgramLinks();
