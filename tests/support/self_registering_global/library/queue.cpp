#include "library/player.h"

// Looks the player up instead of being handed it.
void advance()
{
    if (Player* player = Player::current())
        player->next();
}
