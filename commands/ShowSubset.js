// ShowSubset: shows only the hidden objects; the ones clicked are shown again, every one when none is.
qor.geometryDatabase.showSubset();
