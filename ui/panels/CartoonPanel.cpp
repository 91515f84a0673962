/*
 * Points btn_close at the Button on the object named btn_close.
 */
#include "ui/panels/CartoonPanel.h"

void CartoonPanel::FindCloseButton() {
    btn_close = GetOrAddComponent<Button>("btn_close");
}
