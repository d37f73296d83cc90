// The skinned controls.
