/*
 * Defines the three mask tables; each starts with count 0 and no masks.
 */
#include "profiles/mask_tables.h"

strovia::profiles::MaskTable g_Exclusions;
strovia::profiles::MaskTable g_DirExclusions;
strovia::profiles::MaskTable g_Inclusions;
