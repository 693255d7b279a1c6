#pragma once

// Registers itself as the one current player.
class Player {
public:
    Player();
    static Player* current();
};
