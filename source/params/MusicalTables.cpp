#include "params/MusicalTables.h"

const std::map<int, float> sBeatFractions {
    { 1, 16.0f }, { 2, 12.0f }, { 3, 8.0f }, { 4, 4.0f }, { 5, 3.0f }, { 6, 2.0f },
    { 7, 1.5f }, { 8, 1.0f }, { 9, 2.0f / 3.0f }, { 10, 0.75f }, { 11, 0.5f },
    { 12, 1.0f / 3.0f }, { 13, 0.375f }, { 14, 0.25f }, { 15, 1.0f / 6.0f },
    { 16, 0.1875f }, { 17, 0.125f },
    { 19, 4.0f / 3.0f }, { 20, 1.0f / 12.0f }, { 21, 32.0f }, { 22, 48.0f },
    { 23, 64.0f }, { 24, 128.0f }, { 25, 256.0f },
};

const std::map<int, const char*> sBeatFractionNames {
    { 1, "4 bars" }, { 2, "3 bars" }, { 3, "2 bars" }, { 4, "1 bar" }, { 5, "1/2 d" },
    { 6, "1/2" }, { 7, "1/4 d" }, { 8, "1/4" }, { 9, "1/4 tr" }, { 10, "1/8 d" },
    { 11, "1/8" }, { 12, "1/8 tr" }, { 13, "1/16 d" }, { 14, "1/16" }, { 15, "1/16 tr" },
    { 16, "1/32 d" }, { 17, "1/32" },
};

const std::vector<int> sLFO_UI_TYPES { 0, 3, 9, 2, 4, 6 };

const std::vector<int> sModLFO_UI_TYPES { 0, 2, 4, 1, 3, 7, 5 };

const std::map<int, int> sModSrc2LFOwaveform {
    { 0, 0 }, { 1, 2 }, { 2, 3 }, { 3, 4 }, { 4, 9 }, { 5, 6 }, { 6, 7 }, { 7, 11 },
};

const std::map<int, int> sMidiCC2Param {
    { 92, 56 }, { 93, 26 }, { 95, 41 }, { 102, 0 }, { 103, 2 }, { 104, 9 }, { 105, 23 },
    { 106, 37 }, { 107, 55 }, { 108, 6 }, { 109, 22 }, { 110, 36 }, { 111, 54 },
    { 112, 10 }, { 113, 25 }, { 114, 40 }, { 115, 57 }, { 116, 39 }, { 117, 35 },
    { 118, 89 }, { 119, 88 },
};

LfoNeighbours buildLfoNeighbours (const std::vector<int>& order)
{
    LfoNeighbours maps;
    for (std::size_t i = 1; i < order.size(); ++i)
    {
        maps.next[order[i - 1]] = order[i];
        maps.prev[order[i]] = order[i - 1];
    }
    if (! order.empty())
    {
        maps.next[order.back()] = -1;
        maps.prev[order.front()] = -1;
    }
    return maps;
}
