// Keeps the UI library non-empty until its first screen lands.
namespace korva::ui {
int UiLibraryMarker() {
  return 0;
}
}  // namespace korva::ui
