// Resource and control identifiers shared by uMain.rc and the code. The
// resource compiler reads only the preprocessor, hence macros.
#pragma once

#define IDD_FORM1 100
#define IDC_PANEL1 101
#define IDC_LABEL1 102
#define IDC_SEN 103
#define IDC_SEN_SPIN 104
#define IDC_LABEL2 105
#define IDC_BTENCODE 106
#define IDC_BTDECODE 107
#define IDC_MMTEXT 108

#define IDI_BUKVOSDVIG 1
