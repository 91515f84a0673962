/*
 * Exercises the architecture container through a small test architecture: the order in which parts
 * start and stop, lookup by type, and the routing of events, commands and queries. Interface()
 * builds the instance on first use, Init() registers the parts, and their OnInit and OnDeinit
 * calls write names into a shared log that the tests compare. The fixture clears that log before
 * each of its tests and takes the instance down afterwards, so a test starts with a newly built
 * one. The container tests use a bare IOCContainer and need no architecture.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "framework/Architecture.h"

namespace {

// Shared by all parts, so a test that looks at one phase only must clear it first.
std::vector<std::string> g_order;

class TestArch;

class ModelA : public AbstractModel {
public:
    // Compared with the finished instance later, to show that a model can reach its architecture
    // while that is still being built.
    IArchitecture* seenDuringInit = nullptr;
    int inits = 0;

protected:
    // Defined below TestArch, because the body calls TestArch::Interface() and needs the complete
    // type.
    void OnInit() override;
};

class ModelB : public AbstractModel {
protected:
    void OnInit() override { g_order.push_back("ModelB"); }
};

class SystemA : public AbstractSystem {
public:
    // -1 means OnInit has not run, 0 that ModelB was absent or not yet initialised, 1 that it was
    // ready.
    int modelBWasReady = -1;

protected:
    void OnInit() override;
    void OnDeinit() override { g_order.push_back("~SystemA"); }
};

class FailingSystem : public AbstractSystem {
protected:
    void OnInit() override { throw std::runtime_error("boom"); }
};

class Util : public IUtility {
public:
    int value = 7;
};

struct Ping {
    int n = 0;
};
struct DerivedPing : Ping {};

class TestArch : public Architecture<TestArch> {
public:
    // Read inside Init(), so it has an effect only when set before the Interface() call that
    // builds the instance.
    static bool withFailingSystem;

protected:
    void Init() override {
        RegisterModel(std::make_shared<ModelA>());
        RegisterSystem(std::make_shared<SystemA>());
        // Registered after the system, initialised before it all the same.
        RegisterModel(std::make_shared<ModelB>());
        RegisterUtility(std::make_shared<Util>());
        // Registered last, so the other system is initialised before this one throws.
        if (withFailingSystem) RegisterSystem(std::make_shared<FailingSystem>());
    }
};
bool TestArch::withFailingSystem = false;

void ModelA::OnInit() {
    ++inits;
    g_order.push_back("ModelA");
    seenDuringInit = TestArch::Interface();
}

void SystemA::OnInit() {
    g_order.push_back("SystemA");
    modelBWasReady = GetModel<ModelB>() && GetModel<ModelB>()->Initialized() ? 1 : 0;
}

class DoubleQuery : public AbstractQuery<int> {
public:
    explicit DoubleQuery(int v) : v_(v) {}

protected:
    // -1 marks a query that could not reach the model through its architecture.
    int OnDo() override { return GetModel<ModelA>() ? v_ * 2 : -1; }

private:
    int v_;
};

class CountCommand : public AbstractCommand<> {
public:
    // Static, because a command sent by type gives the test no object on which to read a count.
    static int runs;

protected:
    void OnExecute() override {
        ++runs;
        SendEvent(Ping{runs});
    }
};
int CountCommand::runs = 0;

class ResultCommand : public AbstractCommand<std::string> {
protected:
    std::string OnExecute() override { return GetUtility<Util>() ? "util" : "none"; }
};

class Panel : public IController {
public:
    IArchitecture* GetArchitecture() const override { return TestArch::Interface(); }
};

class ArchitectureTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The previous TearDown logs "~SystemA", which would otherwise head the next test's log.
        g_order.clear();
        TestArch::withFailingSystem = false;
    }
    // Interface() returns the stored instance, even one whose initialisation failed, and Deinit()
    // drops it so that the next test builds its own.
    void TearDown() override { TestArch::Interface()->Deinit(); }
};

TEST_F(ArchitectureTest, ModelsBeforeSystemsEachInRegistrationOrder) {
    IArchitecture* arch = TestArch::Interface();
    EXPECT_EQ(g_order, (std::vector<std::string>{"ModelA", "ModelB", "SystemA"}));
    EXPECT_EQ(arch->GetSystem<SystemA>()->modelBWasReady, 1);
    EXPECT_TRUE(static_cast<TestArch*>(arch)->Inited());
    // Reading Interface inside a model's OnInit gives the instance under construction.
    EXPECT_EQ(arch->GetModel<ModelA>()->seenDuringInit, arch);
    EXPECT_EQ(TestArch::Interface(), arch);
}

TEST_F(ArchitectureTest, KeysAreExactTypes) {
    IArchitecture* arch = TestArch::Interface();
    EXPECT_NE(arch->GetModel<ModelA>(), nullptr);
    // ModelA derives from AbstractModel but was registered as ModelA, so a request for the base
    // finds nothing.
    EXPECT_EQ(arch->GetModel<AbstractModel>(), nullptr);
    EXPECT_EQ(arch->GetUtility<Util>()->value, 7);
}

TEST_F(ArchitectureTest, LateRegistrationInitialisesAtOnce) {
    IArchitecture* arch = TestArch::Interface();
    // Drops the entries of the initial build; what follows is due to the late registration alone.
    g_order.clear();
    auto replacement = std::make_shared<ModelA>();
    arch->RegisterModel(replacement);
    EXPECT_EQ(replacement->inits, 1);
    EXPECT_EQ(arch->GetModel<ModelA>(), replacement.get());
    EXPECT_EQ(g_order, (std::vector<std::string>{"ModelA"}));
}

TEST(IOCContainerTest, ReplacedEntryKeepsItsPlace) {
    IOCContainer c;
    auto a = std::make_shared<ModelA>();
    auto b = std::make_shared<ModelB>();
    auto a2 = std::make_shared<ModelA>();
    c.Register<ModelA>(a);
    c.Register<ModelB>(b);
    // Same key as the first entry: the object is swapped while the slot stays ahead of ModelB.
    c.Register<ModelA>(a2);
    auto models = c.GetInstancesByType<IModel>();
    ASSERT_EQ(models.size(), 2u);
    EXPECT_EQ(models[0], static_cast<IModel*>(a2.get()));
    EXPECT_EQ(models[1], static_cast<IModel*>(b.get()));
    EXPECT_EQ(c.Get<AbstractModel>(), nullptr);
}

// The type asked for is matched against each object's own type, whatever key it was stored under.
class IScores {
public:
    virtual ~IScores() = default;
};
// With two bases, the IScores part may lie at another address than the object, hence the casts in
// the expected list below.
class ScoredModel : public ModelB, public IScores {};
class ScoredUtil : public Util, public IScores {};

TEST(IOCContainerTest, InstancesByTypeGoByTheObjectsOwnType) {
    IOCContainer c;
    auto scored = std::make_shared<ScoredModel>();
    auto plain = std::make_shared<ModelA>();
    auto util = std::make_shared<ScoredUtil>();
    auto system = std::make_shared<SystemA>();
    c.Register<AbstractModel>(scored);  // a base class as the key
    c.Register<ModelA>(plain);
    c.Register<Util>(util);
    c.Register<SystemA>(system);
    EXPECT_EQ(c.GetInstancesByType<ScoredModel>(), std::vector<ScoredModel*>{scored.get()});
    EXPECT_EQ(c.GetInstancesByType<ModelB>(), std::vector<ModelB*>{scored.get()});
    EXPECT_EQ(c.GetInstancesByType<IScores>(),
              (std::vector<IScores*>{static_cast<IScores*>(scored.get()), static_cast<IScores*>(util.get())}));
    EXPECT_EQ(c.GetInstancesByType<IUtility>(), std::vector<IUtility*>{util.get()});
    EXPECT_EQ(c.GetInstancesByType<IModel>().size(), 2u);
    EXPECT_EQ(c.GetInstancesByType<ISystem>(), std::vector<ISystem*>{system.get()});
    // The two models and the system; the utility has no initialisation interface.
    EXPECT_EQ(c.GetInstancesByType<ICanInit>().size(), 3u);
    EXPECT_TRUE(c.GetInstancesByType<FailingSystem>().empty());
    // The ScoredModel is a ModelB, but it was stored under AbstractModel.
    EXPECT_EQ(c.Get<ModelB>(), nullptr);  // Get stays exact
}

TEST_F(ArchitectureTest, FailingInitPropagatesAndLeavesInstanceUninited) {
    TestArch::withFailingSystem = true;
    EXPECT_THROW(TestArch::Interface(), std::runtime_error);
    IArchitecture* arch = TestArch::Interface();  // stored, not re-initialised
    EXPECT_FALSE(static_cast<TestArch*>(arch)->Inited());
    // Each name appears once, so the second Interface() call ran no OnInit again.
    EXPECT_EQ(g_order, (std::vector<std::string>{"ModelA", "ModelB", "SystemA"}));
}

TEST_F(ArchitectureTest, EventsStayInsideTheArchitectureAndMatchExactType) {
    Panel panel;
    std::vector<int> got;
    auto handle = panel.RegisterEvent<Ping>([&](Ping p) { got.push_back(p.n); });
    panel.SendEvent(Ping{3});
    panel.SendEvent(DerivedPing{});  // another static type: not delivered
    TypeEventSystem::Global().Send(Ping{9});
    // Sends a default-constructed Ping, which is the 0 in the expected list.
    panel.SendEvent<Ping>();
    EXPECT_EQ(got, (std::vector<int>{3, 0}));
    handle.UnRegister();
    panel.SendEvent(Ping{5});
    EXPECT_EQ(got.size(), 2u);
}

TEST_F(ArchitectureTest, CommandsAndQueriesGetTheArchitecture) {
    Panel panel;
    // The counter is static and would carry over if the test were repeated in one process.
    CountCommand::runs = 0;
    int pings = 0;
    panel.RegisterEvent<Ping>([&](Ping) { ++pings; });
    // Sent by type here and as an existing object below; both must reach the same architecture and
    // raise one Ping each.
    panel.SendCommand<CountCommand>();
    CountCommand cmd;
    panel.SendCommand(cmd);
    EXPECT_EQ(CountCommand::runs, 2);
    EXPECT_EQ(pings, 2);
    ResultCommand rc;
    EXPECT_EQ(panel.SendCommand(rc), "util");
    DoubleQuery q(21);
    EXPECT_EQ(panel.SendQuery(q), 42);
}

TEST_F(ArchitectureTest, DeinitTearsDownSystemsThenModelsAndMakesAFreshInstanceNext) {
    IArchitecture* first = TestArch::Interface();
    g_order.clear();
    first->Deinit();
    // Only SystemA logs its teardown, so the models leave no trace here.
    EXPECT_EQ(g_order, (std::vector<std::string>{"~SystemA"}));
    g_order.clear();
    IArchitecture* second = TestArch::Interface();
    EXPECT_EQ(g_order, (std::vector<std::string>{"ModelA", "ModelB", "SystemA"}));
    EXPECT_NE(second->GetModel<ModelA>(), nullptr);
}

}  // namespace
