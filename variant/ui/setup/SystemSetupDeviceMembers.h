// The detape scanners, the serial vision links, the vision TCP link, the temperature
// controller, the SECS/GEM link and the machine structure's module positions (pages
// "PC-Scanner (Detape)" to "MC Structure (Module Position)"): part of TfrmSystemSetupForm's body
// (ui/setup/SystemSetupForm.h, variant build), included inside the class. No include guard on
// purpose.

static void AddDeviceRows(std::vector<vcl::design::Row<TfrmSystemSetupForm>>& rows);
void FillDevicePages(TGlobalVariable& g);
void AddDeviceItems(std::vector<setupaudit::Item>& items, TGlobalVariable& g) const;
// OK, after the count options: the vision, detape, SECS/GEM, vision TCP and temperature
// settings with the controller's sends, then the machine datalog's positions.
void StoreDevices(TGlobalVariable& g);
