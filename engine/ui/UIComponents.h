#pragma once
// Registers the UI components by name for templates: Canvas, Image, Text, Button, CanvasGroup,
// RectMask, ScrollRect, VerticalLayoutGroup, GridLayoutGroup. Safe to call more than once.
void RegisterUIComponents();
