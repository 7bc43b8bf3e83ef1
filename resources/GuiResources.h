// Registers the pictures, designs and clips the windows load from the
// program's resources; call once before the first window.
#pragma once

void InitGuiResources();
