// The TCP tester clients, the TCP settings shared by the tester links with the QM-host server,
// the QM links and the handheld scanner (pages "PC-Tester (TCP Client)" to "PC-Tester (QM TCP
// Client)" and "Handheld Scanner"): part of TfrmSystemSetupForm's body
// (ui/setup/SystemSetupForm.h, variant build), included inside the class. No include guard on
// purpose.

// Their rows, before the form is built.
static void AddTcpRows(std::vector<vcl::design::Row<TfrmSystemSetupForm>>& rows);
// From the links and the settings in force, at each activation.
void FillTcpPages(TGlobalVariable& g);
// Their audit items; raises, naming the field, on a number that does not convert.
void AddTcpItems(std::vector<setupaudit::Item>& items, TGlobalVariable& g) const;
// OK: the TCP tester links, their shared settings, the server and the QM links (before the
// settings' savers), then the handheld scanner (after them).
void StoreTcpLinks(TGlobalVariable& g);
void StoreHandheld();
