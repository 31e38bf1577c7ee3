#pragma once
// Makes the UI and audio components available to data-file templates under their type names
// (RectTransform, Canvas, CanvasGroup, RectMask, Image, Label, Button, Toggle, Dropdown, ScrollRect,
// AudioSource). Call once at start; calling again is harmless.
namespace engine {

void RegisterUiComponents();

}  // namespace engine
