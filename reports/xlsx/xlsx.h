// The workbook layer in one include.
#pragma once

#include "reports/xlsx/application.h"
#include "reports/xlsx/range.h"
#include "reports/xlsx/template_path.h"
#include "reports/xlsx/workbook.h"
#include "reports/xlsx/worksheet.h"
