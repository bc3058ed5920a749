/** The Torvia native layer for JavaScript clients: one module per DLL. */
export * as rtcbridge from './lib/rtcbridge';
export * as hostutil from './lib/hostutil';
export * as splashpage from './lib/splashpage';
export * as camfeed from './lib/camfeed';
export type { RtcBridge, RtcEvent, RtcEventHandler, Flag } from './lib/rtcbridge';
export type { HostUtil, TrayEvent, TrayEventHandler, TrayPosition, ChannelSizes } from './lib/hostutil';
export type { SplashPage, SplashThread } from './lib/splashpage';
export type { CamFeed } from './lib/camfeed';
