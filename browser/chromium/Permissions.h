#pragma once

class TDevToolsPipe;

// What a game portal never needs, refused to every page of the browser before it can ask, as our own
// engine refuses it: no question of the browser's over the game.
void RefusePagePermissions(TDevToolsPipe *pipe);
