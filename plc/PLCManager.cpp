#include "plc/PLCManager.h"

#include "core/BuildTraits.h"
#include "core/Exception.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Strings.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace {

constexpr int kFirstDB = 1;
constexpr int kLastDB = 255;
constexpr int kInstanceCode = 1;

// Serialises the creation and destruction of the one manager; a creator gives up after a while.
// A flag under a plain mutex rather than std::timed_mutex: its timed lock waits in
// pthread_mutex_clocklock, which ThreadSanitizer does not see, so every use of the manager would
// look unsynchronised to it.
class InstanceGate {
public:
    // Waits at most `patience`, for ever without one.
    bool Enter(std::optional<std::chrono::seconds> patience)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        auto isFree = [this] { return !busy_; };
        if (!patience) {
            free_.wait(lock, isFree);
        } else if (!free_.wait_for(lock, *patience, isFree)) {
            return false;
        }
        busy_ = true;
        return true;
    }
    void Leave()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            busy_ = false;
        }
        free_.notify_one();
    }

private:
    std::mutex mutex_;
    std::condition_variable free_;
    bool busy_ = false;
};

InstanceGate& Gate()
{
    static InstanceGate gate;
    return gate;
}

// Holds the gate for a scope.
class InGate {
public:
    explicit InGate(std::optional<std::chrono::seconds> patience) : entered_(Gate().Enter(patience))
    {
    }
    ~InGate()
    {
        if (entered_) Gate().Leave();
    }
    InGate(const InGate&) = delete;
    InGate& operator=(const InGate&) = delete;
    bool entered() const { return entered_; }

private:
    bool entered_;
};

CPLCManager* instance = nullptr;

}  // namespace

CPLCManager* CPLCManager::GetInstance()
{
    InGate gate(std::chrono::seconds(30));
    if (!gate.entered())
        KV_THROW_EEXCEPTION(kInstanceCode, 0, "CPLCManager.GetInstanceFailed(3)",
                            "CPLCManager::GetInstance");
    if (!instance) instance = new CPLCManager();
    return instance;
}

void CPLCManager::DestroyInstance()
{
    InGate gate(std::nullopt);
    delete instance;
    instance = nullptr;
}

CPLCManager::CPLCManager() { LoadList(); }

CPLCManager::~CPLCManager() = default;

AnsiString CPLCManager::ValueName(int dbNumber) { return "DB " + IntToStr(dbNumber); }

void CPLCManager::LoadList()
{
    try {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        const bool firstStart = !reg.KeyExists(RegistryKey);
        if (!reg.OpenKey(RegistryKey, true)) return;
        // An installed machine lists the blocks the program reads at its start; a list the
        // engineer has edited since is kept as it is.
        if (firstStart)
            for (int n : build::kFirstStartDataBlocks) reg.WriteInteger(ValueName(n), MaxWords);
        for (int n = kFirstDB; n <= kLastDB; ++n) {
            if (!reg.ValueExists(ValueName(n))) continue;
            // A block that cannot be read now stays registered; it is read again when asked for.
            Blocks[n] = std::make_unique<CPLCDataBlock>(n, MaxWords, 0);
            Blocks[n]->Read();
        }
    } catch (const ERegistryException&) {
        // The list ends with the blocks loaded so far.
    }
}

bool CPLCManager::SaveList()
{
    try {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        if (!reg.OpenKey(RegistryKey, true)) return false;
        for (int n = kFirstDB; n <= kLastDB; ++n) {
            const AnsiString name = ValueName(n);
            if (Blocks[n])
                reg.WriteInteger(name, MaxWords);
            else if (reg.ValueExists(name))
                reg.DeleteValue(name);
        }
        return true;
    } catch (const ERegistryException&) {
        return false;
    }
}

bool CPLCManager::AddDataBlock(int dbNumber)
{
    if (dbNumber < kFirstDB || dbNumber > kLastDB || Blocks[dbNumber]) return false;
    try {
        auto block = std::make_unique<CPLCDataBlock>(dbNumber, MaxWords, 0);
        if (!block->Read()) return false;
        Blocks[dbNumber] = std::move(block);
    } catch (const EException&) {
        return false;
    }
    // A block the registry does not keep would vanish at the next start although the window
    // told of a failure now: it is not registered at all.
    if (SaveList()) return true;
    Blocks[dbNumber].reset();
    return false;
}

bool CPLCManager::RemoveDataBlock(int dbNumber)
{
    if (dbNumber < kFirstDB || dbNumber > kLastDB || !Blocks[dbNumber]) return false;
    Blocks[dbNumber].reset();
    return SaveList();
}

void CPLCManager::GetDataBlockList(TStringList* list) const
{
    list->Clear();
    for (int n = kFirstDB; n <= kLastDB; ++n)
        if (Blocks[n]) list->Add(ValueName(n));
}

CPLCDataBlock* CPLCManager::RegisteredBlock(int dbNumber) const
{
    if (dbNumber < kFirstDB || dbNumber > kLastDB) return nullptr;
    return Blocks[dbNumber].get();
}

CPLCDataBlock* CPLCManager::GetDataBlock(int dbNumber)
{
    if (dbNumber < kFirstDB || dbNumber > kLastDB || !Blocks[dbNumber]) return nullptr;
    if (unsigned(dbNumber) != LastDB || !HoldMode) Held = false;
    if (!Held) {
        if (!Blocks[dbNumber]->Read()) {
            Held = false;
            HoldMode = false;
            return nullptr;
        }
        Held = HoldMode;
        LastDB = unsigned(dbNumber);
    }
    return Blocks[dbNumber].get();
}
