#pragma once

// The game page's zoom, kept per user for the next game window whatever engine draws it: Ctrl with plus,
// minus, 0 or the wheel, in steps of 10 %.
namespace ZoomStore {

constexpr int MinZoom = 25;
constexpr int MaxZoom = 500;
constexpr int ZoomStep = 10;

// The zoom the user last chose; 100 when there is none or the stored value is not ours.
int Stored();
// Clamped to MinZoom..MaxZoom, kept, and returned.
int Store(int percent);

} // namespace ZoomStore
