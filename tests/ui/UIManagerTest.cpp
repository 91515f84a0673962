/*
 * Checks how UIManager opens, closes and reuses panels, using small panel classes that record the
 * calls they get. SetUp registers those classes and points the asset loader at the test templates;
 * StartUI then builds the UI root and runs a frame, after which panels can be shown. An opened
 * panel goes into its layer, and a closed one is parked in the object pool, where the next opening
 * finds it. The tests follow that cycle through panel pointers, parents and counters, and read the
 * captured log for faults.
 */
#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "engine/assets/Template.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectConversions.h"
#include "services/PoolManager.h"
#include "support/GameTestSupport.h"
#include "support/LogCapture.h"
#include "ui/framework/UIManager.h"

namespace {

// Test panels record what the manager does with them.
class MgrPanelBase : public UIBase {
  public:
    int opens = 0;
    int closes = 0;
    std::vector<std::any> openedWith;
    // Runs in the middle of the manager's closing, so a test can make one panel close another at
    // that moment.
    std::function<void()> onClose;

    void DoOpen(std::any data) override {
        // The base gets its copy first; the value is moved into the list only afterwards, since
        // moving it earlier would leave the base with an emptied one.
        UIBase::DoOpen(data);
        ++opens;
        openedWith.push_back(std::move(data));
    }
    void DoClose() override {
        ++closes;
        if (onClose) onClose();
    }
    // Gives -1 when the panel holds no int, so -1 should not be used as test data.
    int DataAsInt() const {
        const int* v = PanelDataAs<int>();
        return v ? *v : -1;
    }
};
// Empty but separate classes, because the manager tells panels apart by their class.
class MgrPanelMiddle : public MgrPanelBase {};
class MgrPanelMiddle2 : public MgrPanelBase {};
class MgrPanelTop : public MgrPanelBase {};
class MgrPanelLow : public MgrPanelBase {};
class MgrPanelBare : public MgrPanelBase {};        // its template lacks the component
class MgrPanelNoTemplate : public MgrPanelBase {};  // there is no template of that name

class UIManagerTest : public GameTest {
  protected:
    void SetUp() override {
        UIManager::RegisterPanel<MgrPanelMiddle>();
        UIManager::RegisterPanel<MgrPanelMiddle2>();
        UIManager::RegisterPanel<MgrPanelTop>();
        UIManager::RegisterPanel<MgrPanelLow>();
        UIManager::RegisterPanel<MgrPanelBare>();
        // Registered like the others, so that opening it fails at loading the template and not at
        // finding the class.
        UIManager::RegisterPanel<MgrPanelNoTemplate>();
        UseTestAssets(std::filesystem::path(FOODSTALL_TEST_DATA) / "ui");
    }
    // The UI root, started (its canvas found).
    UIManager* StartUI() {
        const Template* ui = Assets::Load<Template>("UI");
        // An EXPECT and not an ASSERT, since the ASSERT macros return without a value and so do
        // not compile in a function that returns a pointer.
        EXPECT_NE(ui, nullptr);
        root = ui->Instantiate(nullptr);
        // This frame is what makes the manager usable: without it ShowUI reports that the canvas
        // is not set up and returns null.
        engine.RunFrames(1);
        return UIManager::Instance();
    }
    // Layers are numbered from the back to the front, 0 to 8; index 3 is MiddleLayer0.
    GameObject* Layer(int index) { return root->Find("Canvas/Layers")->GetChild(index); }
    int CountNamed(const std::string& name) {
        int n = 0;
        // Walks from every root, so objects parked in the pool are counted as well as those on the
        // canvas.
        engine.ForEachRoot([&](GameObject* r) { Count(r, name, n); });
        return n;
    }
    static void Count(GameObject* go, const std::string& name, int& n) {
        // An object marked for destruction can still hang in the tree, so it is left out of the
        // count.
        if (go->name() == name && !go->IsDestroying()) ++n;
        for (auto& c : go->children()) Count(c.get(), name, n);
    }
    // Names the topmost object at a canvas point, or "-" when nothing is hit. The tests use it to
    // see which panel lies in front.
    std::string Hit(Vector2 canvasPoint) {
        Canvas* c = root->Find("Canvas")->GetComponent<Canvas>();
        RaycastResult r = EventSystem::Current().Raycast(c->CanvasToScreen(canvasPoint));
        return r.gameObject ? r.gameObject->name() : "-";
    }

    GameObject* root = nullptr;
};

TEST_F(UIManagerTest, TheUiRootHoldsTheCanvasWithNineLayersAndSurvivesSceneLoads) {
    UIManager* ui = StartUI();
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->gameObject(), root);
    EXPECT_EQ(ui->CanvasTransform.get(), root->Find("Canvas"));
    EXPECT_EQ(ui->canvas.get(), root->Find("Canvas")->GetComponent<Canvas>());
    // The order matters: a later sibling is drawn over an earlier one, so this list is also the
    // stacking order.
    const char* names[] = {"LowerLayer0",  "LowerLayer1", "LowerLayer2", "MiddleLayer0", "MiddleLayer1",
                           "MiddleLayer2", "TopLayer0",   "TopLayer1",   "TopLayer2"};
    ASSERT_EQ(root->Find("Canvas")->GetChild(0)->childCount(), 9);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(Layer(i)->name(), names[i]);
    EXPECT_TRUE(root->survivesSceneLoads());
}

TEST_F(UIManagerTest, ShowingBeforeTheManagerStartedFails) {
    // Instantiated without running a frame, unlike StartUI, so the manager exists but has not
    // found its canvas.
    root = Assets::Load<Template>("UI")->Instantiate(nullptr);
    LogCapture log;
    EXPECT_EQ(UIManager::Instance()->ShowUI<MgrPanelMiddle>(), nullptr);
    EXPECT_TRUE(log.Has(LogLevel::Error, "Canvas未初始化，无法显示UI！"));
    EXPECT_EQ(UIManager::Instance()->UICount(), 0);
}

TEST_F(UIManagerTest, AnOpenPanelIsReturnedAsItIsAndOpenedOnce) {
    UIManager* ui = StartUI();
    MgrPanelMiddle* panel = ui->ShowUI<MgrPanelMiddle>(7);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->gameObject()->parent(), Layer(3));
    EXPECT_EQ(panel->UIName, "MgrPanelMiddle");
    EXPECT_EQ(panel->PrefabPath, "MgrPanelMiddle");
    EXPECT_NE(panel->FullName.find("MgrPanelMiddle"), std::string::npos);
    EXPECT_EQ(ui->UICount(), 1);

    // The second call hands back the open panel and drops its data: the panel keeps 7 and DoOpen
    // does not run again.
    EXPECT_EQ(ui->ShowUI<MgrPanelMiddle>(8), panel);
    EXPECT_EQ(panel->opens, 1);
    EXPECT_EQ(panel->DataAsInt(), 7);
    EXPECT_EQ(ui->UICount(), 1);
}

TEST_F(UIManagerTest, AClosedPanelIsParkedAndTheNextOpeningReusesIt) {
    UIManager* ui = StartUI();
    MgrPanelMiddle* first = ui->ShowUI<MgrPanelMiddle>(1);
    // A second panel in the same layer, so that the reopened one has to move to the end of the
    // siblings to come out on top.
    ui->ShowUI<MgrPanelMiddle2>();
    ui->RemoveUI<MgrPanelMiddle>();
    EXPECT_EQ(first->closes, 1);
    EXPECT_EQ(ui->UICount(), 1);
    GameObject* obj = first->gameObject();
    EXPECT_FALSE(obj->activeSelf());
    // The pool keeps a folder for each template under its root, named after the template; the
    // parked panel becomes a child of it.
    EXPECT_EQ(obj->parent()->name(), "MgrPanelMiddle");
    EXPECT_EQ(obj->parent()->parent(), PoolManager::Instance().root());

    MgrPanelMiddle* again = ui->ShowUI<MgrPanelMiddle>(2);
    EXPECT_EQ(again, first);
    EXPECT_TRUE(obj->activeInHierarchy());
    // A reused panel goes through DoOpen again and receives the new data, so anything set up there
    // must stand being run twice.
    EXPECT_EQ(again->opens, 2);
    EXPECT_EQ(again->DataAsInt(), 2);
    EXPECT_EQ(obj->parent(), Layer(3));
    EXPECT_EQ(obj->GetSiblingIndex(), Layer(3)->childCount() - 1);  // above the other panel of its layer
    EXPECT_EQ(CountNamed("MgrPanelMiddle"), 2);  // the panel and its empty folder in the pool
}

TEST_F(UIManagerTest, LayersDecideWhatIsDrawnOnTopWhateverTheOrderOfShowing) {
    UIManager* ui = StartUI();
    // Shown front layer first and back layer last, so an order that only followed the time of
    // showing would give a different result.
    ui->ShowUI<MgrPanelTop>();
    ui->ShowUI<MgrPanelMiddle>();
    ui->ShowUI<MgrPanelLow>();
    engine.RunFrames(1);
    EXPECT_EQ(Hit({0, 0}), "MgrPanelTop");
    ui->RemoveUI<MgrPanelTop>();
    ui->ShowUI<MgrPanelMiddle2>();  // same layer as MgrPanelMiddle, shown later
    engine.RunFrames(1);
    EXPECT_EQ(Hit({0, 0}), "MgrPanelMiddle2");
    ui->RemoveUI<MgrPanelMiddle2>();
    engine.RunFrames(1);
    EXPECT_EQ(Hit({0, 0}), "MgrPanelMiddle");
}

TEST_F(UIManagerTest, RemovingAClassThatIsNotOpenChangesNothing) {
    UIManager* ui = StartUI();
    ui->ShowUI<MgrPanelMiddle>();
    // Started after the opening, so the log can only hold what the removal writes.
    LogCapture log;
    ui->RemoveUI<MgrPanelTop>();
    EXPECT_EQ(ui->UICount(), 1);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(UIManagerTest, ClearAllPanelParksEveryPanelAndEachCanBeShownAgainFromThePool) {
    UIManager* ui = StartUI();
    // Clearing with nothing open has to work too and leaves the count at 0.
    ui->ClearAllPanel();
    EXPECT_EQ(ui->UICount(), 0);

    MgrPanelMiddle* a = ui->ShowUI<MgrPanelMiddle>();
    MgrPanelTop* b = ui->ShowUI<MgrPanelTop>();
    ui->ClearAllPanel();
    EXPECT_EQ(ui->UICount(), 0);
    EXPECT_EQ(a->closes, 1);
    EXPECT_EQ(b->closes, 1);
    EXPECT_FALSE(a->gameObject()->activeSelf());
    EXPECT_FALSE(b->gameObject()->activeSelf());
    EXPECT_EQ(ui->ShowUI<MgrPanelMiddle>(), a);
    EXPECT_EQ(ui->ShowUI<MgrPanelTop>(), b);
}

TEST_F(UIManagerTest, ClearAllPanelParksAPanelOnceWhenAnotherPanelClosedItFirst) {
    UIManager* ui = StartUI();
    MgrPanelMiddle* a = ui->ShowUI<MgrPanelMiddle>();
    MgrPanelTop* b = ui->ShowUI<MgrPanelTop>();
    // Closes the other panel while ClearAllPanel is still working through the open ones, so that
    // loop has to cope with its set of panels changing.
    a->onClose = [ui] { ui->RemoveUI<MgrPanelTop>(); };
    ui->ClearAllPanel();
    // One close only, whether the panel is reached through the hook or through the clearing
    // itself.
    EXPECT_EQ(b->closes, 1);
    // Parked once: two openings do not share the object.
    EXPECT_EQ(ui->ShowUI<MgrPanelTop>(), b);
    ui->RemoveUI<MgrPanelTop>();
    EXPECT_EQ(ui->ShowUI<MgrPanelTop>(), b);
    EXPECT_EQ(ui->UICount(), 1);
}

TEST_F(UIManagerTest, TemplateFaultsAreReportedAndLeaveNothingBehind) {
    UIManager* ui = StartUI();
    LogCapture log;
    // The template exists but lacks the panel component, so an object has been created by the time
    // the fault is found and has to be removed again.
    EXPECT_EQ(ui->ShowUI<MgrPanelBare>(), nullptr);
    EXPECT_TRUE(log.Has(LogLevel::Error, "预制体 MgrPanelBare 上未挂载 MgrPanelBare 组件！"));
    EXPECT_EQ(ui->ShowUI<MgrPanelNoTemplate>(), nullptr);
    EXPECT_TRUE(log.Has(LogLevel::Error, "预制体加载失败，类型：MgrPanelNoTemplate"));
    EXPECT_EQ(ui->UICount(), 0);
    // Lets the destruction finish before the scene and the pool are searched for leftovers.
    engine.RunFrames(1);
    EXPECT_EQ(CountNamed("MgrPanelBare"), 0);  // destroyed, not in the scene nor in the pool
}

// Templates read ahead (on the loading screen) are the ones the first opening uses; reading them
// ahead reports nothing, and what an opening reports stays the same.
TEST_F(UIManagerTest, TemplatesReadAheadAreTheOnesOpeningsUse) {
    UIManager* ui = StartUI();
    LogCapture log;
    // Counts the steps; the limit of 1000 makes the test fail instead of hanging if preloading
    // never reports its end.
    int read = 0;
    while (UIManager::PreloadNextTemplate()) ASSERT_LT(++read, 1000);
    // SetUp registers six classes, hence the lower bound; other registered panels may add to it.
    EXPECT_GE(read, 6);
    EXPECT_FALSE(UIManager::PreloadNextTemplate());
    // Holds although MgrPanelNoTemplate has no template: the error is left to the actual opening,
    // which is checked below.
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
    const Template* ahead = Assets::Load<Template>("MgrPanelMiddle");
    ASSERT_NE(ahead, nullptr);
    MgrPanelMiddle* panel = ui->ShowUI<MgrPanelMiddle>();
    ASSERT_NE(panel, nullptr);
    ui->RemoveUI<MgrPanelMiddle>();
    // The pool is asked with the template loaded ahead. Getting the panel's object back shows that
    // the opening used that same template and not a second copy.
    EXPECT_EQ(PoolManager::Instance().GetObj(ahead), panel->gameObject());  // parked under that template
    EXPECT_EQ(ui->ShowUI<MgrPanelNoTemplate>(), nullptr);
    EXPECT_TRUE(log.Has(LogLevel::Error, "预制体加载失败，类型：MgrPanelNoTemplate"));
}

TEST_F(UIManagerTest, GetGameObjectLooksUpByClassOnly) {
    UIManager* ui = StartUI();
    MgrPanelMiddle* panel = ui->ShowUI<MgrPanelMiddle>();
    // The name argument has no influence; the class given as template argument selects the panel.
    EXPECT_EQ(ui->GetGameObject<MgrPanelMiddle>("any name at all"), panel);
    EXPECT_EQ(ui->GetGameObject<MgrPanelMiddle>(""), panel);
    LogCapture log;
    // The name fits, but the class is not open, so the result is null with an error in the log.
    EXPECT_EQ(ui->GetGameObject<MgrPanelTop>("MgrPanelTop"), nullptr);
    EXPECT_TRUE(log.Has(LogLevel::Error, "未找到UI面板：MgrPanelTop"));
}

TEST_F(UIManagerTest, PanelsFindTheirChildrenByNameOrPath) {
    UIManager* ui = StartUI();
    MgrPanelMiddle* panel = ui->ShowUI<MgrPanelMiddle>();
    EXPECT_EQ(panel->GetObject("Title"), panel->gameObject()->Find("Title"));
    EXPECT_EQ(panel->GetObject("Body/Close")->name(), "Close");
    EXPECT_EQ(panel->GetOrAddComponent<Image>("Title"), panel->GetObject("Title")->GetComponent<Image>());
    Image* added = panel->GetOrAddComponent<Image>("Body/Close");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->gameObject()->name(), "Close");

    LogCapture log;
    EXPECT_EQ(panel->GetObject("Close"), nullptr);  // not a direct child
    // A missing child gives null and an error; the call adds components but does not create
    // children.
    EXPECT_EQ(panel->GetOrAddComponent<Image>("Nope"), nullptr);
    EXPECT_TRUE(log.Has(LogLevel::Error, "找不到名为 Close 的子对象（父对象：MgrPanelMiddle）"));
    EXPECT_TRUE(log.Has(LogLevel::Error, "找不到名为 Nope 的子对象（父对象：MgrPanelMiddle）"));
}

TEST_F(UIManagerTest, PanelsOpenByNameAndAMissingClassIsReportedOnce) {
    UIManager* ui = StartUI();
    UIBase* shown = ui->ShowUIByName("MgrPanelTop", 5);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(ui->GetGameObject<MgrPanelTop>(""), shown);
    // The cast is valid because the name passed to ShowUIByName selected this very class.
    EXPECT_EQ(static_cast<MgrPanelTop*>(shown)->DataAsInt(), 5);
    ui->RemoveUIByName("MgrPanelTop");
    EXPECT_EQ(ui->UICount(), 0);

    LogCapture log;
    EXPECT_EQ(ui->ShowUIByName("NoSuchPanelClass"), nullptr);
    EXPECT_EQ(ui->ShowUIByName("NoSuchPanelClass"), nullptr);
    ui->RemoveUIByName("NoSuchPanelClass");
    // Two openings and one removal of the unknown name leave a single line in the log.
    EXPECT_EQ(log.Count("面板尚未实现：NoSuchPanelClass"), 1);
    EXPECT_EQ(ui->UICount(), 0);
}

TEST_F(UIManagerTest, APanelDestroyedWhileOpenIsOpenedAfresh) {
    UIManager* ui = StartUI();
    MgrPanelMiddle* panel = ui->ShowUI<MgrPanelMiddle>();
    // Destroys the object without telling the manager, which still has an entry for the panel.
    GameObject::Destroy(panel->gameObject());
    engine.RunFrames(1);
    MgrPanelMiddle* fresh = ui->ShowUI<MgrPanelMiddle>();
    ASSERT_NE(fresh, nullptr);
    // The open count shows that the panel is new. Comparing pointers would prove little, as a new
    // object may get the address of the old one.
    EXPECT_EQ(fresh->opens, 1);
    // The entry of the destroyed panel is replaced and not counted beside the new one.
    EXPECT_EQ(ui->UICount(), 1);
    ui->RemoveUI<MgrPanelMiddle>();
    EXPECT_EQ(ui->UICount(), 0);
}

}  // namespace
