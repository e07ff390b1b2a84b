// Included inside the class body of both builds' TfrmTester (links/tester/Tester.h and the
// variant's): the handlers of the serial testers' results and reel reports, and of the first four
// TCP testers' bins, which both forms have alike (bound by TesterSerialEvents.h). No include
// guard on purpose.
void Tester1BinResult(vcl::TObject* Sender, bool vTestResult, int vBinNumber);
void Tester3BinResult(vcl::TObject* Sender, bool vTestResult, int vBinNumber);
void Tester1RS232BinResultV2(vcl::TObject* Sender, int BinResultNumber, int CheckSumValue,
                             int CheckSumSize, bool ValidCheckSum);
void Tester3RS232BinResult(vcl::TObject* Sender, int BinResultNumber, int CheckSumValue,
                           int CheckSumSize, bool ValidCheckSum);
void Tester5RS232BinResult(vcl::TObject* Sender, int BinResultNumber, int CheckSumValue,
                           int CheckSumSize, bool ValidCheckSum);
void Tester6RS232BinResult(vcl::TObject* Sender, int BinResultNumber, int CheckSumValue,
                           int CheckSumSize, bool ValidCheckSum);
// The bin of a TCP tester's "DATA" reply.
void TcpTester1BinResult(int bin);
void TcpTester2BinResult(int bin);
void TcpTester3BinResult(int bin);
void TcpTester4BinResult(int bin);
// The reel and detape reports of testers 1 and 2.
void Tester1TapeReelData(vcl::TObject* Sender, const AnsiString& strCmd, int TapeID,
                         const AnsiString& strData);
void Tester2TapeReelData(vcl::TObject* Sender, const AnsiString& strCmd, int TapeID,
                         const AnsiString& strData);
void Tester1DetapeTapeReelData(vcl::TObject* Sender, const AnsiString& strCmd, int TapeID,
                               const AnsiString& strData);
void Tester1DetapeReelData(vcl::TObject* Sender, const AnsiString& strCmd, int TapeID,
                           const AnsiString& strData);
