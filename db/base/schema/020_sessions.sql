-- Sessions and failed logins, shared by every server of the cluster (the base
-- server and each application server with its backup reach this database
-- with their own login). A token is valid while its session row is: Logout
-- deletes one row, a password change or the member's removal all of its rows.
-- Only the servers' login calls these functions.

create table if not exists pomini_session (
    id text primary key,                -- digest of the token's random part
    session_mid varchar(10) not null,
    expires timestamptz not null
);
create index if not exists pomini_session_mid_idx on pomini_session (session_mid);
create index if not exists pomini_session_expires_idx on pomini_session (expires);
revoke all on pomini_session from public;

-- Failed logins per member and address, in a window: every server counts
-- into the same rows, so a backup host does not give five more tries.
create table if not exists pomini_login_failure (
    fail_mid varchar(10) not null,
    address varchar(64) not null,
    failures integer not null,
    first_at timestamptz not null,
    primary key (fail_mid, address)
);
revoke all on pomini_login_failure from public;
