#include "profiles/mask_tables.h"

strovia::MaskTable g_Exclusions;
strovia::MaskTable g_DirExclusions;
strovia::MaskTable g_Inclusions;
