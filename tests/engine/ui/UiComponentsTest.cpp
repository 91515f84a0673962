/*
 * Checks that UI components can be created from their names and that they offer the expected
 * fields to templates. Registration fills the registry, which then creates each component, and the
 * component reports its fields to a binder that only collects names. No canvas or engine is set
 * up, so nothing here depends on layout or drawing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/FieldBinder.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIComponents.h"

namespace {

// Records the names a component lets templates set.
class NameBinder : public FieldBinder {
public:
    // A set, so a name bound twice counts once. The overrides ignore the references they are
    // given, so binding leaves the component's values as they were.
    std::set<std::string> names;
    void Bool(const char* n, bool&) override { names.insert(n); }
    void Int(const char* n, int&) override { names.insert(n); }
    void Float(const char* n, float&) override { names.insert(n); }
    void String(const char* n, std::string&) override { names.insert(n); }
    void Vec2(const char* n, Vector2&) override { names.insert(n); }
    void Vec3(const char* n, Vector3&) override { names.insert(n); }
    void ColorValue(const char* n, Color&) override { names.insert(n); }
    void Enum(const char* n, int&, const char* const*, int) override { names.insert(n); }
    void IntList(const char* n, std::vector<int>&) override { names.insert(n); }
    void FloatList(const char* n, std::vector<float>&) override { names.insert(n); }
    void StringList(const char* n, std::vector<std::string>&) override { names.insert(n); }
    void Typed(const char* n, std::type_index, void*) override { names.insert(n); }
    // The path is not looked up and the callback is not called, so object references can be
    // recorded without any scene.
    void ObjectPath(const char* n, const std::string&, std::function<bool(GameObject*)>) override {
        names.insert(n);
    }
    void ObjectPathList(const char* n, const std::string&,
                        std::function<int(const std::vector<GameObject*>&)>) override {
        names.insert(n);
    }
};

TEST(UiComponentsTest, EveryUiComponentIsMadeByNameAndBindsItsTemplateFields) {
    RegisterUIComponents();
    RegisterUIComponents();  // twice is harmless
    // The lists name fields that must be there. A component may bind more without failing, and an
    // empty list, as for RectMask, checks only that it can be created and bound.
    struct Case {
        const char* name;
        std::vector<std::string> fields;
    } cases[] = {
        {"Canvas", {"referenceResolution", "sortingOrder"}},
        {"Image",
         {"color", "raycastTarget", "sprite", "imageType", "fillMethod", "fillOrigin", "fillAmount",
          "fillCenter", "preserveAspect"}},
        {"Text",
         {"color", "text", "fontSize", "alignment", "horizontalOverflow", "lineSpacing", "richText", "effect",
          "effectColor", "effectDistance"}},
        {"Button", {"interactable", "targetGraphic", "normalColor", "pressedColor", "disabledColor"}},
        {"CanvasGroup", {"alpha", "interactable", "blocksRaycasts", "ignoreParentGroups"}},
        {"RectMask", {}},
        {"ScrollRect", {"content", "viewport", "vertical", "inertia"}},
        {"VerticalLayoutGroup", {"paddingTop", "spacing", "childAlignment", "fitToContents"}},
        {"GridLayoutGroup", {"cellSize", "spacing", "constraintCount"}},
    };
    for (const Case& c : cases) {
        auto comp = ComponentRegistry::Create(c.name);
        // Stops the test at once, because the next lines use the component.
        ASSERT_NE(comp, nullptr) << c.name;
        // A new binder for each component, so that names from an earlier one cannot hide a missing
        // field.
        NameBinder b;
        comp->BindFields(b);
        // The failure text gives the component and the field, since one loop covers them all.
        for (const std::string& f : c.fields) EXPECT_TRUE(b.names.count(f)) << c.name << "." << f;
    }
    // The registry must also work the other way, from a type to its name.
    EXPECT_EQ(ComponentRegistry::NameOf(typeid(Image)), "Image");
}

}  // namespace
