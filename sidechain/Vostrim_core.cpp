// Construction and destruction of the side-chain object.

#include "sidechain/Vostrim.h"

Vostrim::Vostrim()
    : numpair(0), probdof(nullptr), enedof(nullptr), cumdof(nullptr), dofpair(nullptr),
      pairpot(nullptr), sgic(nullptr), probdofload(false), libload(false), rotlibcount(0)
{
    for (auto& row : pairdist) row = nullptr;
    for (auto& type : rotlib)
        for (auto& row : type)
            for (auto& cell : row) cell = nullptr;
}

// Every table lives in an owned buffer member, released here whether or not
// its loader completed; lent pointers become invalid with the object.
Vostrim::~Vostrim()
{
    numpair = 0;
}
