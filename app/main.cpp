#include "RunPlayer.h"

int main()
{
    return runPlayer();
}
