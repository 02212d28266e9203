// Ideal geometry of a disulfide bridge, shared by every disulfide score.

#include "core/CommonPara.h"

const double ssideal[2][2] = {{2.046, 0.04}, {104.412, 3.005}};
const double ssfloor = 0.0001;
const double sscutoff = 3.5;
