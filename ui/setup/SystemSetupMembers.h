// What both programs' system setup windows declare alike: the serial-port combo mappings and
// the CFT page's report-bin-count pair, defined once in ui/setup/SystemSetupMappings.cpp and
// SystemSetupCFT.cpp. Part of TfrmSystemSetupForm's body in each build, included inside the
// class. No include guard on purpose.

// Serial-port combo mappings: a combo index (and the value in force, kept for no selection)
// to the stored value, and a stored value to the combo item.
static int BaudRateFromIndex(int index, int current);
static int DataBitsFromIndex(int index, int current);
static int ParityFromIndex(int index, int current);
static int StopBitsFromIndex(int index, int current);
static int BaudRateItem(int rate);
static int DataBitsItem(int code);
static int ParityItem(int code);
static int StopBitsItem(int code);
static void SelectBaudRateItem(vcl::TComboBox* combo, int rate);
static void SelectDataBitsItem(vcl::TComboBox* combo, int code);
static void SelectParityItem(vcl::TComboBox* combo, int code);
static void SelectStopBitsItem(vcl::TComboBox* combo, int code);
static void SelectItemByText(vcl::TComboBox* combo, const AnsiString& text);
static AnsiString ParityLetter(int index);
// The report-bin-count group's items: 20, 32, 64, and 128 for every other index or count.
static int ReportBinCountFromIndex(int index);
static int IndexFromReportBinCount(int count);
