// The timers, tape abort, collet and bin slip pages on the module setup window: they build
// themselves on the window's sheets once its controls exist, and follow its show, OK and close.
#include "ui/setup/ModuleSetupForm.h"
#include "ui/setup/ModuleSetupPages.h"

namespace {

class THostedPages : public TModuleSetupPage {
public:
    explicit THostedPages(TfrmModuleSetupForm& form) : form_(form) {}

    void Created() override
    {
        modulesetup::TModulePageLinks links;
        // The soft PLC's take-over of the collet flags is the window's: it asks once every page
        // has applied and keeps a refused request pending, stored, for the next OK or start.
        links.RequestColletOrClamperDeactivation = [this] {
            form_.MarkColletUpdatePending();
            return true;
        };
        pages_ = std::make_unique<modulesetup::TModuleSetupPages>(form_, links);
        pages_->Tape->PlaceBesideModuleSwitches();
    }
    void Fill() override { pages_->FormShow(); }
    bool Check(AnsiString& box) override
    {
        box = pages_->BinSlip->Check();
        return box.empty();
    }
    void Audit(std::vector<setupaudit::Item>& items) override
    {
        for (setupaudit::Item& item : pages_->BinSlip->AuditItems()) items.push_back(item);
    }
    bool Apply() override
    {
        pages_->BinSlip->Apply(form_.grpCustomerID->ItemIndex());
        return pages_->SaveColletOrClamperPages();
    }
    void Closed() override { pages_->FormClose(); }

private:
    TfrmModuleSetupForm& form_;
    std::unique_ptr<modulesetup::TModuleSetupPages> pages_;
};

}  // namespace

void TfrmModuleSetupForm::CreatePages() { RegisterPage(std::make_unique<THostedPages>(*this)); }
