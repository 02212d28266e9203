#pragma once
// Plain records of the numerics library.
