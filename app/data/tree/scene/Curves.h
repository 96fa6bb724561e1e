#pragma once

// Timing and shape curves of the tree painter. Every input is a double and
// every curve is a plain function of it, so a frame is the same on every run.
namespace vamsu::app::tree {

// The ease-in-out-sine timing curve: the cubic Bézier timing curve through
// (0.445, 0.05) and (0.55, 0.95), at x clamped to 0..1.
double easeInOutSine(double x);
// A smoothstep that overshoots before it settles.
double swell(double x);
// Girth factor of old wood at fraction t along a branch of that depth.
double stout(int depth, double t, double age);
// Length and width of an unfolding leaf at opening x.
double leafLength(double x);
double leafWidth(double x);

}  // namespace vamsu::app::tree
