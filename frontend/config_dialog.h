// The configuration dialog: plugin and BIOS lists, the two directories and
// each plugin's own configure, test and about.
#ifndef VORNA_FRONTEND_CONFIG_DIALOG_H
#define VORNA_FRONTEND_CONFIG_DIALOG_H

#include "frontend/gui.h"
#include "platform/gui.h"

enum {
    CfgIdGS = 1052, CfgIdSPU2 = 1053, CfgIdCDVD = 1054, CfgIdBios = 1055, CfgIdPAD1 = 1066, CfgIdPAD2 = 1070,
    CfgIdSetBiosDir = 1254, CfgIdSetPluginsDir = 1255,
};

// 1 when BiosDir + name is a BIOS image; out (256 bytes) gets its
// description, e.g. "Europe v01.60(04/07/2001) Console".
int cfgIdentifyBios(const char *name, char *out);

// The dialog's controls, with no lists filled.
void guiConfigBuild(GuiForm *dialog);
void guiConfigFillLists(GuiForm *dialog);
void guiConfigFreeLists(GuiForm *dialog);
// The file name behind the list's selection, or null.
const char *guiConfigSelection(GuiForm *dialog, int comboId);
void guiConfigOk(GuiForm *dialog);
void guiConfigCancel(GuiForm *dialog);
// What a press of the control does (the dialog's command).
void guiConfigCommand(GuiForm *dialog, int id);

// 0 with the chosen folder in out (256 bytes), -1 when cancelled.
int guiBrowseFolder(GtkWidget *owner, const char *title, char *out);

// The plugin buttons: load the list's selected library, call its entry.
void guiPluginConfigureGS(GuiForm *dialog);
void guiPluginTestGS(GuiForm *dialog);
void guiPluginAboutGS(GuiForm *dialog);
void guiPluginConfigureSPU2(GuiForm *dialog);
void guiPluginTestSPU2(GuiForm *dialog);
void guiPluginAboutSPU2(GuiForm *dialog);
void guiPluginConfigureCDVD(GuiForm *dialog);
void guiPluginTestCDVD(GuiForm *dialog);
void guiPluginAboutCDVD(GuiForm *dialog);
void guiPluginConfigurePAD1(GuiForm *dialog);
void guiPluginTestPAD1(GuiForm *dialog);
void guiPluginAboutPAD1(GuiForm *dialog);
void guiPluginConfigurePAD2(GuiForm *dialog);
void guiPluginTestPAD2(GuiForm *dialog);
void guiPluginAboutPAD2(GuiForm *dialog);

#endif
