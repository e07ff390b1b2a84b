#include "core/Observer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Subject : public IObservable {
public:
    TObserverList& GetObservers() override { return observers; }
    TObserverList observers;
};

struct Recorder : IObserver {
    explicit Recorder(std::vector<std::string>* log, std::string name) : log(log), name(name) {}
    void Update(IObservable*, const AnsiString& topic, Variant value) override
    {
        log->push_back(name + ":" + topic + "=" + value.AsString());
        if (onUpdate) onUpdate();
    }
    std::vector<std::string>* log;
    std::string name;
    std::function<void()> onUpdate;
};

TEST(Observer, NotifiesInAttachOrderAndOncePerObserver)
{
    std::vector<std::string> log;
    Subject s;
    Recorder a(&log, "a"), b(&log, "b");
    s.Attach(&a);
    s.Attach(&b);
    s.Attach(&a);
    EXPECT_EQ(s.observers.size(), 2u);
    s.Notify("OnDataAvailable", AnsiString("ABC\n"));
    EXPECT_EQ(log,
              (std::vector<std::string>{"a:OnDataAvailable=ABC\n", "b:OnDataAvailable=ABC\n"}));

    log.clear();
    s.Detach(&a);
    s.Detach(&a);
    s.Notify("OnCommError", 5u);
    EXPECT_EQ(log, (std::vector<std::string>{"b:OnCommError=5"}));
}

TEST(Observer, EmptyListDoesNothing)
{
    Subject s;
    s.Notify("OnCommTimeout", "");
    s.Detach(nullptr);
    EXPECT_TRUE(s.observers.empty());
}

TEST(Observer, DetachingOthersDuringTheWalkSkipsThem)
{
    std::vector<std::string> log;
    Subject s;
    Recorder a(&log, "a"), c(&log, "c");
    auto* b = new Recorder(&log, "b");
    a.onUpdate = [&] {
        s.Detach(b);
        delete b;  // gone before its turn would have come
        s.Attach(&c);
    };
    s.Attach(&a);
    s.Attach(b);
    s.Notify("T", 1);
    EXPECT_EQ(log, (std::vector<std::string>{"a:T=1"}));
    log.clear();
    a.onUpdate = nullptr;
    s.Notify("T", 2);
    EXPECT_EQ(log, (std::vector<std::string>{"a:T=2", "c:T=2"}));
}

struct Sheep : ICloneable {
    explicit Sheep(int wool) : wool(wool) {}
    ICloneable* Clone() const override { return new Sheep(*this); }
    int wool;
};

TEST(Observer, CloneGivesAnOwnedEqualCopy)
{
    Sheep dolly(3);
    std::unique_ptr<ICloneable> copy(dolly.Clone());
    auto* sheep = dynamic_cast<Sheep*>(copy.get());
    ASSERT_NE(sheep, nullptr);
    EXPECT_NE(sheep, &dolly);
    EXPECT_EQ(sheep->wool, 3);
}

TEST(Variant, ConvertsAsTheClassLibraryDoes)
{
    EXPECT_TRUE(Variant().IsEmpty());
    EXPECT_EQ(Variant().AsString(), "");
    EXPECT_EQ(Variant(4294967295u).AsInteger(), 4294967295);
    EXPECT_EQ(Variant(-12).AsString(), "-12");
    EXPECT_EQ(Variant("42").AsInteger(), 42);
    EXPECT_DOUBLE_EQ(Variant("1.5").AsFloat(), 1.5);
    EXPECT_EQ(Variant(true).AsString(), "True");
    EXPECT_TRUE(Variant("true").AsBoolean());
    EXPECT_EQ(Variant(2.5).AsString(), "2.5");
    EXPECT_EQ(Variant(AnsiString("x")), Variant("x"));
    EXPECT_THROW(Variant("NOREAD").AsInteger(), EConvertError);
}

}  // namespace
