// config: NoRepeat
// CPlane: the user places the construction plane, its origin picked and its axes turned with the
// orientation picker on the plane's own page; Reset on that page goes back to the world plane.
qor.view.setCPlaneInteractive();
