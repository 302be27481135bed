# Rewrites the scale points of the LV2 plug-in description (dsp.ttl) into the parameters' own
# ranges. The description JUCE writes gives each parameter its plain range (lv2:minimum,
# lv2:maximum; a choice of twelve texts goes from 0 to 11) but its scale points at normalised
# values from 0 to 1, so a host showing the choices would send values that all mean the first
# one. Here a point at normalised v becomes minimum + v * (maximum - minimum), a whole number
# where it lies within a thousandth of one.
/^[ \t]*lv2:minimum / { minimum = $2 + 0 }
/^[ \t]*lv2:maximum / { maximum = $2 + 0 }
/^[ \t]*rdf:value / {
    plain = minimum + ($2 + 0) * (maximum - minimum)
    whole = int (plain + (plain < 0 ? -0.5 : 0.5))
    if (plain - whole < 0.001 && whole - plain < 0.001)
        plain = whole
    sub (/rdf:value [^ ;]+/, sprintf ("rdf:value %.6g", plain))
}
{ print }
