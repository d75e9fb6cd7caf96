# Spreads the colour wheel across the selected devices: each device gets the hue
# of its place in the selection, starting from the chosen hue.
import DmxApi
import EffectTools

if DmxApi.QueryParams():
    DmxApi.AddTitle("Colour rainbow")
    DmxApi.AddParam("Start hue", "%", 0.0, 100.0, 0.0, False)
    DmxApi.AddParam("Spread", "%", 0.0, 100.0, 100.0, False)
    DmxApi.AddSwitch2("Direction", "Forward", "Backward", 0)
    DmxApi.QueryParamsComplete()
else:
    start = DmxApi.GetParamVal("Start hue") / 100.0
    spread = DmxApi.GetParamVal("Spread") / 100.0
    backward = DmxApi.GetSwitchVal("Direction") == 1
    count = DmxApi.GetNumSelDevices()
    for i in range(count):
        place = count - 1 - i if backward else i
        red, green, blue = EffectTools.hue_to_rgb(start + spread * place / max(count, 1))
        DmxApi.SetRgbColour(i, red, green, blue)
