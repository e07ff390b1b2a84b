#include "app/LotDatalogs.h"

#include "links/tester/TestTCPIP.h"
#include "qmhost/QMCombineDatalogTCPIP.h"
#include "qmhost/QMTCPIP.h"
#include "secsgem/SecsGemClient.h"
#include "visiontcp/VisionTCPIP.h"

void StartLotLinkDatalogs(const TLotDatalogLinks& l, const AnsiString& timeStamp,
                          const AnsiString& lotNo)
{
    for (size_t i = 0; i < l.testers.size(); ++i) {
        TTestTCPIP* t = l.testers[i];
        if (t && t->ConnectTester && t->ActivateTestDatalogLogOption)
            t->StartTestDatalog(int(i) + 1, timeStamp, lotNo);
    }
    if (l.combine && l.combine->Activate && l.combine->ActivateCombineDatalogLogOption)
        l.combine->StartNewDatalogFile(timeStamp, lotNo);
    if (l.qm && l.qm->Activate && l.qm->ActivateQMTcpIpLogOption)
        l.qm->StartNewDatalogFile(timeStamp, lotNo);
    if (l.secsGem && l.secsGem->Activate && l.secsGem->ActivateDatalog)
        l.secsGem->StartSecsGemDatalog(timeStamp, lotNo);
    if (l.vision && l.vision->ConnectVision() && l.vision->ActivateVisionDatalogLogOption())
        l.vision->StartLotLogFile(timeStamp, lotNo);
}
